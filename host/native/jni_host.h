#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "bridge/host_interface.h"

namespace bridge {

/// The phone host reached through JNI: each call looks up the class and the static method,
/// calls it, releases the class reference and clears any Java exception, so a missing method
/// costs nothing and leaves the JVM usable.
class JniHost final : public HostInterface {
public:
    /// A host answering for the activity through `activityClassPath` (a JNI class path; the
    /// game names AppActivityClassName, a test host may put another class in its place).
    /// `env` must belong to a thread that sees the application's class loader (a thread that
    /// came from Java): the class is resolved there once, so calls from native threads, whose
    /// lookups see only system classes, still reach it. A class that cannot be found now is
    /// looked up again on every call. Null only when `env` is null.
    static std::unique_ptr<JniHost> create(JNIEnv* env, const char* activityClassPath);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override;

private:
    JniHost(JavaVM* vm, jclass activity, std::string activityClassPath);
    /// The calling thread's environment, attaching the thread when it is not yet attached.
    JNIEnv* currentEnv();
    /// A local reference to the class, or null (with no exception left pending).
    jclass lookUpClass(JNIEnv* env, const char* className);

    JavaVM* m_vm;
    jclass m_activity;  ///< global reference, may be null
    std::string m_activityClassPath;
};

}  // namespace bridge
