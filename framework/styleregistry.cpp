/*
 * Keeps one shared registry of default item looks, made only on the GUI thread once a QApplication
 * exists. Instance() creates it under s_instanceLock; the constructor registers the record types
 * and font substitutions, fills in the defaults and then wraps the current application style in a
 * proxy. The destructor clears the shared pointer under the same lock, so a later Instance() call
 * can build a new registry. The static text and resource look-ups read the built-in tables
 * directly and need no registry.
 */
#include "styleregistry.h"

#include "fontsubstitutions.h"
#include "proxystyle.h"
#include "resourcetable.h"

#include <QApplication>
#include <mutex>
#include <QStyle>
#include <QThread>

namespace {

std::mutex s_instanceLock; // a standard lock: the thread sanitizer sees its hand-overs
// Set and cleared only while s_instanceLock is held.
StyleRegistry *s_instance = nullptr;

QString translated(const MessagePair &pair, const char *context)
{
    // An unassigned entry has no text, so it gives an empty string instead of going to the
    // translator.
    if (!pair.text)
        return QString();
    return QCoreApplication::translate(context, pair.text, pair.comment);
}

GLiniarGradient gradient(const QColor &start, const QColor &stop, const QFont &labelFont,
                         const QColor &labelColor)
{
    GLiniarGradient g;
    g.startColor = start;
    g.stopColor = stop;
    g.labelFont = labelFont;
    g.labelColor = labelColor;
    return g;
}

} // namespace

StyleRegistry *StyleRegistry::Instance()
{
    std::lock_guard<std::mutex> locker(s_instanceLock);
    // Once the registry exists, any thread gets it back here; only creation is tied to the GUI
    // thread.
    if (s_instance)
        return s_instance;
    // Fonts, pens and the style need a widget application, and only its thread may make them.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // From a non-GUI thread this returns null until some GUI-thread call has created the registry,
    // so callers must handle null.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    s_instance = new StyleRegistry(app);
    return s_instance;
}

StyleRegistry::StyleRegistry(QCoreApplication *app)
    : Base(nullptr, nullptr)
    , m_messages(MessageTable)
    , m_resources(ResourceTable)
    , m_app(app)
    , m_style(nullptr)
{
    // The record types are registered before CreateDefaults, which stores those records as
    // QVariants.
    RegisterStyleRecordTypes();
    RegisterFontSubstitutions();
    CreateDefaults();
    // The proxy takes the object name of the application's current style, so it relies on the
    // QApplication that Instance() has already checked for.
    m_style = new ProxyStyle(QApplication::style()->objectName());
}

StyleRegistry::~StyleRegistry()
{
    {
        std::lock_guard<std::mutex> locker(s_instanceLock);
        // The pointer is reset only if it still points here, so deleting some other instance never
        // clears the live registry.
        if (s_instance == this)
            s_instance = nullptr;
    }
    delete m_style;
    m_style = nullptr;
    Clear();
}

void StyleRegistry::CreateDefaults()
{
    const QFont defaultFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
    Set(StyleKey::DefaultFont, defaultFont);
    Set(StyleKey::DocViewPercentage, StyleReal(0.8f));
    Set(StyleKey::DocViewBackground, QColor(61, 61, 61, 255));
    Set(StyleKey::gButtonSettings, QVariant::fromValue(GButtonItemProp()));
    Set(StyleKey::gDialogSettings, QVariant::fromValue(GDialogItemProp()));
    Set(StyleKey::gGlyphSettings, QVariant::fromValue(GGlyphItemProp()));
    Set(StyleKey::gWordSettings, QVariant::fromValue(GWordItemProp()));
    Set(StyleKey::gTranslationSettings, QVariant::fromValue(GTranslationItemProp()));
    Set(StyleKey::gImageSettings, QVariant::fromValue(GImageItemProp()));
    Set(StyleKey::gAreaImageSettings, QVariant::fromValue(GAreaImageItemProp()));
    Set(StyleKey::gInfoSettings, QVariant::fromValue(GInfoItemProp()));

    // Selection areas while drawn, when drawn, and while their job runs.
    const GLiniarGradient area = gradient(QColor(255, 255, 127, 191), QColor(150, 150, 200, 63),
                                          defaultFont, QColor(Qt::black));
    // Rectangle and Polygon store full selection records, but RectangleDone and PolygonDone store
    // a bare GLiniarGradient, so readers of those keys must expect that type.
    GSelectAreaProp rectangle;
    rectangle.gradient = area;
    Set(StyleKey::Rectangle, QVariant::fromValue(rectangle));
    Set(StyleKey::RectangleDone, QVariant::fromValue(area));
    GSelectPolyProp polygon;
    polygon.gradient = area;
    Set(StyleKey::Polygon, QVariant::fromValue(polygon));
    Set(StyleKey::PolygonDone, QVariant::fromValue(area));

    // A size of -1 leaves the point size unset, so the label font uses the default size.
    const QFont labelFont(QStringLiteral("Shadows Into Light"), -1, QFont::Bold, false);
    Set(StyleKey::SelectDrawDone,
        QVariant::fromValue(gradient(QColor(238, 238, 255, 191), QColor(78, 215, 215, 63),
                                     labelFont, QColor(Qt::black))));
    Set(StyleKey::SelectProcessing,
        QVariant::fromValue(gradient(QColor(228, 228, 228, 191), QColor(65, 94, 95, 63), labelFont,
                                     QColor(Qt::green))));
}

QVariant StyleRegistry::Get(const char *key)
{
    StyleRegistry *registry = Instance();
    QVariant value;
    // Without a registry, the value stays an invalid QVariant.
    if (registry)
        registry->Base::Get(key, value);
    return value;
}

QString StyleRegistry::Text(int id, const char *context)
{
    // The registry only points at the built-in tables; reading them directly keeps the
    // texts available in processes without a widget application, and on any thread.
    if (id < 0 || id >= MessageTableSize || !context)
        return QString();
    // For example, an id equal to MessageTableSize is refused by the check above.
    return translated(MessageTable[id], context);
}

QString StyleRegistry::ErrorText(int id, const char *context)
{
    if (id < 0 || id >= ErrorTextCount || !context)
        return QString();
    // Ids are offsets into the error part of the table: id 0 reads entry ErrorTextBase, and the
    // range is checked against ErrorTextCount only.
    return translated(MessageTable[ErrorTextBase + id], context);
}

QString StyleRegistry::ResourcePath(int index)
{
    if (index < 0 || index >= ResourceTableSize)
        return QString();
    const char *path = ResourceTable[index];
    // A null entry marks an unassigned slot and gives an empty string.
    return path ? QString::fromUtf8(path) : QString();
}
