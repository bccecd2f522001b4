/*
 * Carries bridge calls from C++ to static Java methods. Creation stores the JavaVM rather than a
 * JNIEnv, because an environment belongs to one thread; callStatic then fetches the calling
 * thread's own, attaching the thread if necessary. The activity class is held as a global
 * reference and serves as the fallback when a lookup by name fails.
 */
#include "host/native/jni_host.h"

#include <cstring>
#include <string>
#include <utility>

#include "bridge/AdmobHelper.h"
#include "engine/platform/log.h"

namespace bridge {
namespace {

/// Detaches a thread that the host attached when that thread ends, as the JVM requires.
struct ThreadAttachment {
    // Stays null on threads the JVM already knew, so those are never detached from here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

/// Drops a pending Java exception; a JNI call made with one pending aborts the process.
void clearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

std::unique_ptr<JniHost> JniHost::create(JNIEnv* env, const char* activityClassPath) {
    if (!env) return nullptr;
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK || !vm) return nullptr;
    const std::string path = activityClassPath ? activityClassPath : AppActivityClassName;
    jclass global = nullptr;
    // A local reference ends with the native call and is valid on one thread only, hence the
    // global one.
    if (jclass local = env->FindClass(path.c_str())) {
        global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    } else {
        // A failed FindClass leaves an exception pending. The host is still created, with a null
        // m_activity.
        clearPendingException(env);
        eng::platformLog("W", "bridge", ("host class not found: " + path).c_str());
    }
    return std::unique_ptr<JniHost>(new JniHost(vm, global, path));
}

JniHost::JniHost(JavaVM* vm, jclass activity, std::string activityClassPath)
    : m_vm(vm), m_activity(activity), m_activityClassPath(std::move(activityClassPath)) {}

JniHost::~JniHost() {
    if (!m_activity) return;
    JNIEnv* env = nullptr;
    if (m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) {
        env->DeleteGlobalRef(m_activity);
    }
}

JNIEnv* JniHost::currentEnv() {
    JNIEnv* env = nullptr;
    const jint state = m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Already attached, so t_attachment is left alone: whoever attached this thread also detaches
    // it.
    if (state == JNI_OK) return env;
    // A daemon thread does not hold the JVM open at exit.
    if (state != JNI_EDETACHED ||
        m_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        return nullptr;
    }
    // From now on the thread's exit triggers the detach; later calls on this thread return early
    // above.
    t_attachment.vm = m_vm;
    return env;
}

jclass JniHost::lookUpClass(JNIEnv* env, const char* className) {
    // AppActivityClassName acts as an alias: a call naming it goes to m_activityClassPath, while
    // other names are looked up as given.
    const bool isActivity = std::strcmp(className, AppActivityClassName) == 0;
    const char* path = isActivity ? m_activityClassPath.c_str() : className;
    if (jclass found = env->FindClass(path)) return found;
    clearPendingException(env);
    // Returns a fresh local reference, so the caller can delete the result the same way whichever
    // path produced it.
    if (isActivity && m_activity) return static_cast<jclass>(env->NewLocalRef(m_activity));
    return nullptr;
}

bool JniHost::callStatic(const char* className, const char* method, const char* signature,
                         std::optional<std::int64_t> argument) {
    if (!className || !method || !signature) return false;
    // Host methods take nothing or one long; any other shape would read garbage arguments.
    const bool takesLong = std::strcmp(signature, "(J)V") == 0;
    // Signature and argument must agree: "(J)V" without a value is refused, and so is "()V" with
    // one.
    if (!(takesLong || std::strcmp(signature, "()V") == 0) || takesLong != argument.has_value()) {
        eng::platformLog("W", "bridge", (std::string("unsupported host call ") + method).c_str());
        return false;
    }
    JNIEnv* env = currentEnv();
    if (!env) return false;
    // An exception left over from earlier Java code would make the lookups below illegal.
    clearPendingException(env);

    jclass cls = lookUpClass(env, className);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        clearPendingException(env);
        env->DeleteLocalRef(cls);
        return false;
    }
    if (takesLong) {
        env->CallStaticVoidMethod(cls, id, static_cast<jlong>(*argument));
    } else {
        env->CallStaticVoidMethod(cls, id);
    }
    // A method that throws still counts as called, so the result stays true; false means that the
    // call was never made.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        eng::platformLog("W", "bridge", (std::string("host method threw: ") + method).c_str());
    }
    env->DeleteLocalRef(cls);
    return true;
}

}  // namespace bridge
