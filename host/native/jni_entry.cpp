// The JNI face of the game library as the Java host activity sees it.
#include <jni.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "bridge/AdmobHelper.h"
#include "bridge/host_interface.h"
#include "engine/platform/log.h"
#include "host/native/game_start.h"
#include "host/native/jni_host.h"
#include "org_miravelle_host_AppActivity.h"

namespace {

/// Every bridge operation by its name, so that the host can ask for each one.
struct Operation {
    std::string_view name;
    // Receives the number given to nativeCall; most entries ignore it.
    void (*run)(int number);
};

// One token gives both the lookup key and the method called, so the two cannot drift apart: hideAd
// becomes the string "hideAd" and a lambda calling AdmobHelper::hideAd(). The lambda captures
// nothing, which lets it convert to the plain function pointer in Operation.
#define MIRAVELLE_OPERATION(name)               \
    {                                           \
#name, [](int) { AdmobHelper::name(); } \
    }
// Entries written out by hand wrap methods that take an argument or return a value. The number
// serves as the score in submitScore and as the steps in incrementAchievement; the achievement and
// board ids are fixed here.
constexpr Operation kOperations[] = {
    MIRAVELLE_OPERATION(hideAd),
    MIRAVELLE_OPERATION(showAd),
    MIRAVELLE_OPERATION(showAdFullScreen),
    MIRAVELLE_OPERATION(Prealod_fullad),
    MIRAVELLE_OPERATION(shareApp),
    MIRAVELLE_OPERATION(rateUs),
    MIRAVELLE_OPERATION(moreGames),
    MIRAVELLE_OPERATION(game_desc),
    MIRAVELLE_OPERATION(playphone_showLederBoard),
    MIRAVELLE_OPERATION(playphone_submitscore),
    MIRAVELLE_OPERATION(exitDialog),
    MIRAVELLE_OPERATION(SHOW_CHARTBOOST_FULLSCREEN),
    MIRAVELLE_OPERATION(SHOW_SHARTBOOST_MOREAPP),
    MIRAVELLE_OPERATION(SHOW_SHARTBOOST_VIDEO_ADD),
    MIRAVELLE_OPERATION(SHOW_SHARTBOOST_REWARDED_VIDEO),
    MIRAVELLE_OPERATION(SHOW_ADCOLONY_REWARDED_VIDEO),
    MIRAVELLE_OPERATION(APPNEXT_VIDEO_AD),
    MIRAVELLE_OPERATION(AppLovin_FullAd),
    MIRAVELLE_OPERATION(LeaderBoard),
    MIRAVELLE_OPERATION(showVideo),
    MIRAVELLE_OPERATION(viewBoard),
    MIRAVELLE_OPERATION(shareTwitter),
    MIRAVELLE_OPERATION(ShareFb),
    {"isSignedIn", [](int) { static_cast<void>(AdmobHelper::isSignedIn()); }},
    MIRAVELLE_OPERATION(signIn),
    MIRAVELLE_OPERATION(signOut),
    {"submitScore", [](int score) { AdmobHelper::submitScore(score); }},
    {"unlockAchievement", [](int) { AdmobHelper::unlockAchievement("first_bath"); }},
    {"incrementAchievement", [](int steps) { AdmobHelper::incrementAchievement("spa", steps); }},
    MIRAVELLE_OPERATION(showAchievements),
    MIRAVELLE_OPERATION(showLeaderboards),
    {"showLeaderboard", [](int) { AdmobHelper::showLeaderboard("best_look"); }},
};
#undef MIRAVELLE_OPERATION

// The match is exact and case-sensitive. The pointer leads into the constant table, so it stays
// valid after the call.
const Operation* findOperation(std::string_view name) {
    for (const Operation& operation : kOperations) {
        if (operation.name == name) return &operation;
    }
    return nullptr;
}

// Copies the text so that the JVM's buffer can be released at once. A null string gives an empty
// one, which ScopedJniHost reads as a request for the default class.
std::string toString(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // The JVM could not supply the characters, so there is no buffer to release.
    if (!chars) return {};
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

/// Installs a JNI host bound to `hostClass` for one native call and puts the earlier host
/// back afterwards, on this same Java thread.
class ScopedJniHost {
public:
    // Installing the new host returns the earlier one, which is kept here until the destructor.
    ScopedJniHost(JNIEnv* env, const std::string& hostClass)
        : m_previous(bridge::setHost(bridge::JniHost::create(
              env, hostClass.empty() ? AppActivityClassName : hostClass.c_str()))) {}
    // The host handed back by this call is not kept, so the JniHost dies here, on a thread
    // attached to the JVM, where it can delete its global class reference.
    ~ScopedJniHost() { bridge::setHost(std::move(m_previous)); }
    ScopedJniHost(const ScopedJniHost&) = delete;
    ScopedJniHost& operator=(const ScopedJniHost&) = delete;

private:
    std::unique_ptr<bridge::HostInterface> m_previous;
};

/// What the Java side chose at start, for the game it starts next.
HostSettings g_hostSettings;

}  // namespace

// JniHost asks GetEnv for this same version.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    return JNI_VERSION_1_6;
}

// Runs the whole replay on the calling Java thread and returns only when it is over.
JNIEXPORT jboolean JNICALL Java_org_miravelle_host_AppActivity_nativeStart(
    JNIEnv* env, jclass, jstring hostClass, jstring assetsDir, jstring dataDir, jstring scriptPath,
    jlong seed) {
    // Declared before the game starts, so the bridge has its host for as long as the game lives.
    ScopedJniHost host(env, toString(env, hostClass));
    // The settings are copied at this point. The seed keeps its bits when it becomes unsigned: -1
    // from Java arrives as 18446744073709551615.
    HostStart start{toString(env, assetsDir),
                    toString(env, dataDir),
                    toString(env, scriptPath),
                    static_cast<std::uint64_t>(seed),
                    env,
                    g_hostSettings};
    return startGameForHost(start) ? JNI_TRUE : JNI_FALSE;
}

// Only stores the choice, so it has to be called before the nativeStart it is meant for.
JNIEXPORT void JNICALL Java_org_miravelle_host_AppActivity_nativeUseGrownUpsGate(JNIEnv*, jclass,
                                                                                 jboolean on) {
    g_hostSettings.grownUpsGate = on == JNI_TRUE;
}

// Runs one bridge operation `repeat` times and returns what was logged meanwhile, joined by
// newlines. An unknown name gives null, while a known one that logs nothing gives an empty string.
JNIEXPORT jstring JNICALL Java_org_miravelle_host_AppActivity_nativeCall(JNIEnv* env, jclass,
                                                                         jstring hostClass,
                                                                         jstring operationName,
                                                                         jint number, jint repeat,
                                                                         jboolean onNativeThread) {
    const Operation* operation = findOperation(toString(env, operationName));
    if (!operation) return nullptr;

    std::string lines;
    // The sink writes to `lines` by reference, so it must be removed before that string goes away.
    const int sink = eng::Log::addSink([&lines](std::string_view line) {
        lines.append(line);
        lines.push_back('\n');
    });
    {
        // The inner block puts the earlier host back while the sink is still listening, so lines
        // logged during the swap are caught too.
        ScopedJniHost host(env, toString(env, hostClass));
        auto runAll = [&] {
            // A repeat of zero or less runs nothing; submitScore with number 5 and repeat 3
            // submits 5 three times.
            for (jint i = 0; i < repeat; ++i) operation->run(number);
        };
        // A thread born in native code sees only the system class loader.
        if (onNativeThread) {
            // Joining at once keeps the captured references valid and the host installed until the
            // thread has ended.
            std::thread(runAll).join();
        } else {
            runAll();
        }
    }
    eng::Log::removeSink(sink);
    // Drops the newline after the last line: "a" and "b" come back as "a\nb".
    if (!lines.empty()) lines.pop_back();
    return env->NewStringUTF(lines.c_str());
}
