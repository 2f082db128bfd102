#pragma once

// The value records of the item style registry. Each is a plain copyable record that
// travels inside a QVariant; the item classes that consume them alias them under their
// own scope (GGlyphItem::GGlyphItemProp and so on), which is also the metatype name.
// Default member values are the registry's defaults, so a default-constructed record (and
// qvariant_cast of a variant holding something else) gives the default look.

#include <QColor>
#include <QFont>
#include <QMap>
#include <QMetaType>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QSizeF>
#include <QString>

class QObject;
class QPixmap;
class QWidget;
class Document;
class GGraphicsItem;
class GGlyphItem;
class GWordItem;
class qGlyph;
class qGlyphWord;
class qGlyphTranslation;
class qImageArea;
namespace Norvane {
class Language;
}

// Style values are stored as single-precision numbers widened to double: keep them so, so
// that values compare equal with those that went through a float.
constexpr double StyleReal(float value)
{
    return double(value);
}

// A vertical two-colour gradient with the font and colour of a label drawn on it.
struct GLiniarGradient
{
    QPointF start{0, 0};
    QPointF finalStop{0, 1};
    QColor startColor;
    QColor stopColor;
    QFont labelFont;
    QColor labelColor;
};
bool operator==(const GLiniarGradient &a, const GLiniarGradient &b);
inline bool operator!=(const GLiniarGradient &a, const GLiniarGradient &b)
{
    return !(a == b);
}

// Rectangular selection area.
struct GSelectAreaProp
{
    QSizeF size{20, 20};
    int fillColor = Qt::transparent; // a Qt::GlobalColor
    int penColor = Qt::black;        // a Qt::GlobalColor
    GLiniarGradient gradient;
};

// Polygonal selection area.
struct GSelectPolyProp
{
    QPolygonF polygon;
    int fillColor = Qt::transparent;
    int penColor = Qt::black;
    GLiniarGradient gradient;
};

// Clickable button item with a normal, hovered and clicked look.
struct GButtonItemProp
{
    QPolygonF polygon;
    double normalOpacity = StyleReal(0.09f);
    double hoverOpacity = StyleReal(0.14f);
    double clickOpacity = StyleReal(0.22f);
    QColor normalColor{Qt::yellow};
    QColor hoverColor{Qt::yellow};
    QColor clickColor{Qt::yellow};
    int brushKind = 0;
};

// A widget that slides into the scene and out again.
struct GDialogItemProp
{
    QWidget *widget = nullptr;
    QObject *closeItem = nullptr; // its "ItemClicked()" signal hides the dialog again
    double hiddenOpacity = 0.0;
    double shownOpacity = 1.0;
    QPointF hiddenPos{0, 0};
    QPointF shownPos{0, 0};
    int duration = 500; // ms
    double zValue = 1.0;
};

// Information balloon that follows the hover and click of a source item.
struct GInfoItemProp
{
    QFont font{QStringLiteral("MS Shell Dlg 2"), 8, QFont::Normal};
    QObject *source = nullptr; // its "ItemHover(bool)" and "ItemClicked()" switch the looks
    QString normalText;
    QString hoverText;
    QString clickText;
    QColor normalColor{Qt::white};
    QColor hoverColor{Qt::gray};
    QColor clickColor{Qt::darkGray};
    double normalStrength = 1.0;
    double hoverStrength = 0.5;
    double clickStrength = 1.0;
    QPointF normalPos{20, -100};
    QPointF hoverPos{20, 60};
    QPointF clickPos{30, 110};
    int hoverDuration = 1000; // ms
    int clickDuration = 500;  // ms
};

// Page picture item.
struct GImageItemProp
{
    Document *document = nullptr;
    QPixmap *pixmap = nullptr;
    QString path;
    double zValue = 1.0;
    GGraphicsItem *parent = nullptr;
};

// Erased image area item.
struct GAreaImageItemProp
{
    qImageArea *area = nullptr;
    QPen pen{QColor(Qt::black), 1};
    double normalOpacity = 1.0;
    double hoverOpacity = 0.5;
    double clickOpacity = 1.0;
    double zValue = 1.0;
};

// Gradient-filled picture of the side-button view; the registry stores none by default.
struct GColorImageItemProp
{
    QSize size{-1, -1};
    QPointF start{0, 0};
    QPointF finalStop{0, 0};
    QColor color1;
    QColor color2;
    QColor color3;
};

constexpr int StyleColorSlots = 8;

// Glyph outline item.
struct GGlyphItemProp
{
    qGlyph *glyph = nullptr;
    QPen pen{QColor(Qt::black), 1};
    double normalOpacity = StyleReal(0.15f);
    double hoverOpacity = StyleReal(0.25f);
    double clickOpacity = StyleReal(0.35f);
    int colorCount = 3; // fill colours in use
    QColor colors[StyleColorSlots] = {QColor(Qt::lightGray), QColor(Qt::gray), QColor(Qt::green)};
};

// Word text item.
struct GWordItemProp
{
    qGlyphWord *word = nullptr;
    QMap<qGlyph *, GGlyphItem *> *glyphItems = nullptr;
    Norvane::Language *language = nullptr;
    QFont font{QStringLiteral("Arial"), 10, QFont::Normal};
    QFont hoverFont{QStringLiteral("Arial"), 11, QFont::Bold};
    double normalOpacity = 1.0;
    double hoverOpacity = StyleReal(0.8f);
    double clickOpacity = 1.0;
    int colorCount = 3; // text colours in use
    QColor colors[StyleColorSlots] = {QColor(Qt::lightGray), QColor(Qt::gray), QColor(Qt::black)};
};

// Translation text item.
struct GTranslationItemProp
{
    qGlyphTranslation *translation = nullptr;
    Norvane::Language *language = nullptr;
    QFont font{QStringLiteral("Arial"), 10, QFont::Normal};
    QColor color{Qt::black};
    double normalOpacity = 1.0;
    double hoverOpacity = 1.0;
    double clickOpacity = 1.0;
    QMap<qGlyphWord *, GWordItem *> *wordItems = nullptr;
};

// Registers every record's metatype; QVariant::fromValue also does so on first use.
void RegisterStyleRecordTypes();

// Like Q_DECLARE_METATYPE, but under the name of the item class that owns the record.
#define QUILLORA_DECLARE_STYLE_RECORD(TYPE, NAME)                                                  \
    QT_BEGIN_NAMESPACE                                                                             \
    template<> struct QMetaTypeId<TYPE>                                                            \
    {                                                                                              \
        enum { Defined = 1 };                                                                      \
        static int qt_metatype_id()                                                                \
        {                                                                                          \
            static QBasicAtomicInt metatype_id = Q_BASIC_ATOMIC_INITIALIZER(0);                    \
            if (const int id = metatype_id.loadAcquire())                                          \
                return id;                                                                         \
            const int newId                                                                        \
                = qRegisterMetaType<TYPE>(NAME, reinterpret_cast<TYPE *>(quintptr(-1)));           \
            metatype_id.storeRelease(newId);                                                       \
            return newId;                                                                          \
        }                                                                                          \
    };                                                                                             \
    QT_END_NAMESPACE

QUILLORA_DECLARE_STYLE_RECORD(GLiniarGradient, "GLiniarGradient")
QUILLORA_DECLARE_STYLE_RECORD(GSelectAreaProp, "GSelectArea::GSelectAreaProp")
QUILLORA_DECLARE_STYLE_RECORD(GSelectPolyProp, "GSelectPoly::GSelectPolyProp")
QUILLORA_DECLARE_STYLE_RECORD(GButtonItemProp, "GButtonItem::GButtonItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GDialogItemProp, "GDialogItem::GDialogItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GInfoItemProp, "GInfoItem::GInfoItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GImageItemProp, "GImageItem::GImageItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GAreaImageItemProp, "GAreaImageItem::GAreaImageItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GColorImageItemProp, "GColorImageItem::GColorImageItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GGlyphItemProp, "GGlyphItem::GGlyphItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GWordItemProp, "GWordItem::GWordItemProp")
QUILLORA_DECLARE_STYLE_RECORD(GTranslationItemProp, "GTranslationItem::GTranslationItemProp")
