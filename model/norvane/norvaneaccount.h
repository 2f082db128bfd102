#pragma once

// Plug-in interface of an account service. The application wraps every registered service
// in an object of its own; callers only ever see the wrapper.

namespace Norvane {

class NorvaneAccount
{
public:
    virtual const char *GetName() = 0;
    // The password travels only as its lower-case hexadecimal MD5 digest.
    virtual int Login(const char *user, const char *passwordDigest) = 0;
    virtual int Logout() = 0;
    // out: a new[] array of outLength bytes the caller deletes.
    virtual int GetData(const char *key, void **out, int *outLength) = 0;

    // A GetData key a service may answer whoever is logged in: when its last Login failed
    // because the service gave no answer at all (no such host, connection refused, TLS
    // failure, timeout), why, as UTF-8 text in the system's words. A service that answered,
    // refusing or not, or that does not know the key, answers an error: the failure is then
    // taken for refused credentials.
    static constexpr char NoAnswerKey[] = "loginNoAnswer";

protected:
    // The registering plug-in owns its service and frees it in its destroy function.
    ~NorvaneAccount() = default;
};

} // namespace Norvane
