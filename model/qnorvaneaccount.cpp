/*
 * Wraps a service account. Calls into the service are serialised by m_mutex, and the outcome is
 * recorded in m_user, which is posted on the event bus. Login, logout and show-account actions run
 * on pool threads through HandleActionAsync. Settings changes run on the object's thread and
 * refresh a copy of the settings under m_snapshotMutex, which pool threads read. On closing,
 * m_stopping stops new service calls, and the destructor waits for running handlers before it logs
 * out.
 */
#include "qnorvaneaccount.h"
#include "logininfo.h"

#include "commonhelpers.h"
#include "geventmanager.h"
#include "qglyphmanager.h"
#include "results.h"
#include "settings.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Subscribed with true and handled in HandleActionAsync.
const int AccountKinds[] = {ActionLogout, ActionLogin, ActionShowAccount};
// Changes of the settings that the pool threads' copy must follow.
const int SettingsKinds[] = {ActionLoginCredentialsChanged, ActionTranslatorSettingsChanged,
                             ActionAccountChanged, ActionSaveSettings};

// Key pointers also carry small numbers: values below 0x10000 name settings and are never read as
// strings.
std::uintptr_t KeyValue(const char *key)
{
    return reinterpret_cast<std::uintptr_t>(key);
}

QByteArray SettingsValue(const StringProperty *bag, const char *key)
{
    const char *value = bag ? bag->Value(key) : nullptr;
    return value ? QByteArray(value) : QByteArray();
}

// Fills the strings only for an account with status 0.
bool ReadAccountPayload(const QVariant &payload, QString *user, QString *digest)
{
    GlyphUser *account = payload.value<GlyphUser *>();
    if (!account || account->Status() != 0)
        return false;
    *user = account->User();
    *digest = account->Digest();
    return true;
}

// A picture from the server is shown only when it is a small image of a common kind.
QImage *DecodePicture(const QByteArray &dataUrl)
{
    static const QByteArray prefix = "data:image/";
    if (!dataUrl.startsWith(prefix))
        return nullptr;
    // Example: "data:image/png;base64,AAAA" has a prefix of 11 bytes and split 14, which gives
    // format "png" and a payload starting at 22, eight bytes past split.
    const int split = dataUrl.indexOf(";base64,", prefix.size());
    if (split < 0)
        return nullptr;
    const QByteArray format = dataUrl.mid(prefix.size(), split - prefix.size()).toLower();
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "gif")
        return nullptr;
    const auto decoded = QByteArray::fromBase64Encoding(dataUrl.mid(split + 8),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return nullptr;
    QByteArray bytes = *decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the format named in the URL is tried; the bytes' content is not used to choose another.
    reader.setDecideFormatFromContent(false);
    // The size comes from the header: nothing large is ever decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > qNorvaneAccount::MaxPictureSide
        || size.height() > qNorvaneAccount::MaxPictureSide)
        return nullptr;
    auto *image = new QImage;
    if (!reader.read(image) || image->isNull()) {
        delete image;
        return nullptr;
    }
    return image;
}

// Counts an asynchronous handler as running while it lives.
class BusyScope
{
public:
    // When the last running handler ends, m_idle wakes the destructor.
    BusyScope(std::mutex &mutex, std::condition_variable &idle, int &busy)
        : m_mutex(mutex)
        , m_idle(idle)
        , m_busy(busy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_busy;
    }
    ~BusyScope()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_busy == 0)
            m_idle.notify_all();
    }

private:
    std::mutex &m_mutex;
    std::condition_variable &m_idle;
    int &m_busy;
};

} // namespace

void DeleteLoginInfo(QVariant *data)
{
    if (data)
        delete data->value<LoginInfo *>();
}

// Hex of the MD5 of the UTF-8 password: 32 lowercase hex characters.
QString HashPassword(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

qNorvaneAccount::qNorvaneAccount(Norvane::NorvaneAccount *service)
    : m_service(service)
{
    qRegisterMetaType<GlyphUser *>("GlyphUser*");
    qRegisterMetaType<LoginInfo *>("LoginInfo*");
    // The settings copy is filled before the subscriptions, so a login started from the bus
    // already has it.
    RefreshSettings();
    GEventManager *bus = GEventManager::Instance();
    bus->Subscribe(ActionAppClosing, this, false);
    for (int kind : AccountKinds)
        bus->Subscribe(kind, this, true);
    for (int kind : SettingsKinds)
        bus->Subscribe(kind, this, false);
}

qNorvaneAccount::~qNorvaneAccount()
{
    // Unsubscribing first means no new actions arrive while the object waits and logs out.
    GEventManager *bus = GEventManager::Instance();
    bus->Unsubscribe(ActionAppClosing, this);
    for (int kind : AccountKinds)
        bus->Unsubscribe(kind, this);
    for (int kind : SettingsKinds)
        bus->Unsubscribe(kind, this);
    m_stopping = true;
    {
        // A login still running on a pool thread finishes (within its transfer timeout).
        std::unique_lock<std::mutex> lock(m_busyMutex);
        m_idle.wait(lock, [this] { return m_busy == 0; });
    }
    // Logs out only a user whose status is 0, and then marks the user logged out.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_service && m_user.Status() == 0)
        m_service->Logout();
    m_user.SetStatus(GlyphUser::LoggedOut);
}

void qNorvaneAccount::Install()
{
    qGlyphManager::SetAccountWrapper(
        [](Norvane::NorvaneAccount *service) -> Norvane::NorvaneAccount * {
            return new qNorvaneAccount(service);
        },
        [](Norvane::NorvaneAccount *wrapper) { delete static_cast<qNorvaneAccount *>(wrapper); });
    Settings::SetAccountReader(&ReadAccountPayload);
}

const char *qNorvaneAccount::GetName()
{
    return m_service ? m_service->GetName() : nullptr;
}

int qNorvaneAccount::Login(const char *user, const char *passwordDigest)
{
    if (!m_service)
        return 0x50000;
    // Pointers below 0x10000 are refused, because such values are setting numbers in GetData.
    if (KeyValue(user) < 0x10000 || KeyValue(passwordDigest) < 0x10000)
        return 0x10000;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return 0x50000;
    m_user.SetLogin(QString::fromUtf8(user), QString::fromUtf8(passwordDigest));
    // The service drops the previous user's token as the login starts.
    m_user.SetStatus(GlyphUser::LoggedOut);
    const int status = m_service->Login(user, passwordDigest);
    // The refusal reason is read only for ResultLoginRefused and is cleared for any other status.
    m_user.SetNoAnswer(status == ResultLoginRefused ? NoAnswerReason() : QString());
    m_user.SetStatus(status);
    if (status != 0)
        return status;
    // The picture is cleared and fetched again only after a successful login.
    m_user.SetPendingPicture(nullptr);
    FetchPicture();
    return 0;
}

// Runs under the lock Login holds. The caller owns the returned buffer, which is freed with
// delete[].
QString qNorvaneAccount::NoAnswerReason()
{
    void *data = nullptr;
    int length = 0;
    QString reason;
    if (m_service->GetData(NoAnswerKey, &data, &length) == 0 && data && length > 0)
        reason = QString::fromUtf8(static_cast<const char *>(data), length).trimmed();
    delete[] static_cast<char *>(data);
    return reason;
}

void qNorvaneAccount::FetchPicture()
{
    void *data = nullptr;
    int length = 0;
    const int result = m_service->GetData("thumb", &data, &length);
    QImage *picture = nullptr;
    if (result == 0 && data && length > 0)
        picture = DecodePicture(QByteArray(static_cast<const char *>(data), length));
    delete[] static_cast<char *>(data);
    m_user.SetPendingPicture(picture);
}

int qNorvaneAccount::Logout()
{
    if (!m_service)
        return 0x50000;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return 0x50000;
    // 0x20000 when nobody is logged in, and the service is not called.
    if (m_user.Status() != 0)
        return 0x20000;
    const int result = m_service->Logout();
    // The service forgets its token whatever the server said: the user is logged out.
    m_user.SetStatus(GlyphUser::LoggedOut);
    return result;
}

int qNorvaneAccount::GetData(const char *key, void **out, int *outLength)
{
    if (!m_service)
        return 0x50000;
    // Outputs are reset first, so every failure leaves null and 0.
    if (out)
        *out = nullptr;
    if (outLength)
        *outLength = 0;
    if (!out || !outLength || !key)
        return 0x10000;
    const std::uintptr_t pseudo = KeyValue(key);
    if (pseudo < 0x10000) {
        // Small values name settings; such a pointer is never read.
        const Snapshot snapshot = SettingsSnapshot();
        QByteArray value;
        switch (pseudo) {
        case PseudoGoogleKey:
            value = snapshot.googleKey;
            break;
        case PseudoBingClientId:
            value = snapshot.bingClientId;
            break;
        case PseudoBingClientSecret:
            value = snapshot.bingClientSecret;
            break;
        default:
            return 0x10000;
        }
        // An absent setting gives 0x30000. A present value is copied with its length plus 1: "abc"
        // gives a length of 4, and an empty setting gives 1.
        if (value.isNull())
            return 0x30000;
        *out = NewText(value.constData(), size_t(value.size()));
        *outLength = value.size() + 1;
        return 0;
    }
    // Other keys go straight to the service, without m_mutex.
    return m_service->GetData(key, out, outLength);
}

QString qNorvaneAccount::GetToken()
{
    void *data = nullptr;
    int length = 0;
    QString token;
    // The service's length is used as given.
    if (GetData("token", &data, &length) == 0 && data)
        token = QString::fromUtf8(static_cast<const char *>(data), length);
    delete[] static_cast<char *>(data);
    return token;
}

// Reads the settings and replaces the whole copy under m_snapshotMutex, so readers see either the
// old copy or the new one.
void qNorvaneAccount::RefreshSettings()
{
    Settings *settings = Settings::Instance();
    Snapshot snapshot;
    snapshot.googleKey = SettingsValue(settings->translateOptions, "GoogleKey");
    snapshot.bingClientId = SettingsValue(settings->translateOptions, "BingClientID");
    snapshot.bingClientSecret = SettingsValue(settings->translateOptions, "BingClientSecret");
    snapshot.hasCredential = settings->loginCredential != nullptr;
    snapshot.user = SettingsValue(settings->loginCredential, "USER");
    snapshot.pass = SettingsValue(settings->loginCredential, "PASS");
    snapshot.autoLogin = SettingsValue(settings->loginCredential, "AUTO");
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    m_snapshot = snapshot;
}

// Returns a copy, so callers hold no lock while they use it.
qNorvaneAccount::Snapshot qNorvaneAccount::SettingsSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    return m_snapshot;
}

void qNorvaneAccount::PostUser(int kind)
{
    // Posts a pointer to m_user, which lives as long as this object.
    GEventManager::Instance()->Post(Action(kind, this, QVariant::fromValue(&m_user)));
}

void qNorvaneAccount::HandleAction(const Action &action)
{
    if (action.kind == ActionAppClosing) {
        // A login in progress finishes first; none starts afterwards.
        // Polled rather than a timed lock, whose clock-based wait the thread sanitizer
        // does not follow.
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(CloseWaitMs);
        // If the lock is taken, no service call is running when m_stopping is set. Once the
        // deadline passes, m_stopping is set without the lock.
        bool locked = m_mutex.try_lock();
        while (!locked && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            locked = m_mutex.try_lock();
        }
        // From here on Login and Logout return 0x50000.
        m_stopping = true;
        if (locked)
            m_mutex.unlock();
        return;
    }
    // The settings take their own copy of these actions: read them once they have.
    QMetaObject::invokeMethod(
        this, [this] { RefreshSettings(); }, Qt::QueuedConnection);
}

bool qNorvaneAccount::HandleActionAsync(const Action &action)
{
    // Constructed first, so the destructor waits for the whole handler.
    BusyScope busy(m_busyMutex, m_idle, m_busy);
    switch (action.kind) {
    case ActionLogin: {
        LoginInfo *info = action.data.value<LoginInfo *>();
        if (info)
            Login(info->user.toUtf8().constData(), info->digest.toUtf8().constData());
        // Posted even when the info is null or the login failed, so listeners see the resulting
        // status.
        PostUser(ActionAccountChanged);
        break;
    }
    case ActionLogout:
        Logout();
        PostUser(ActionLoginState);
        break;
    case ActionShowAccount: {
        const Snapshot snapshot = SettingsSnapshot();
        // Auto-login needs the credential record, AUTO set to "Y" and both USER and PASS present.
        // PASS goes to the service as the digest.
        if (snapshot.hasCredential && snapshot.autoLogin == "Y" && !snapshot.user.isNull()
            && !snapshot.pass.isNull()) {
            Login(snapshot.user.constData(), snapshot.pass.constData());
            PostUser(ActionAccountChanged);
        }
        break;
    }
    default:
        break;
    }
    return false;
}
