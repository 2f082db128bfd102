#pragma once

#include "gpresenter.h"
#include "qglyphmanager.h"

#include <QColor>
#include <QSignalBlocker>
#include <QSlider>
#include <QString>
#include <QWidget>

// What the glyph and word forms share: colour buttons, opacity sliders and languages by
// their shown names.
namespace MarkForms {

// A colour button shows its colour as its background.
inline QString ColourSheet(const QColor &colour)
{
    return QStringLiteral("background-color:") + colour.name() + QLatin1Char(';');
}

// Asks for a colour starting from *colour; a chosen one goes into *colour and onto the
// button. False when the person cancelled.
inline bool PickColour(QWidget *parent, QColor *colour, QWidget *button)
{
    const QColor chosen = GPresenter::Instance()->Color(*colour, parent, QString());
    if (!chosen.isValid())
        return false;
    button->setStyleSheet(ColourSheet(chosen));
    *colour = chosen;
    return true;
}

// The normal and hover sliders show the object's own opacities (percent), else the style's,
// without raising their change signals.
template<class Object, class Style>
void ShowOpacities(QSlider *normal, QSlider *hover, const Object *object, const Style &style)
{
    const QSignalBlocker b1(normal), b2(hover);
    if (object->HasOpacity()) {
        normal->setValue(object->NormalOpacity());
        hover->setValue(object->HoverOpacity());
    } else {
        normal->setValue(int(style.normalOpacity * 100));
        hover->setValue(int(style.hoverOpacity * 100));
    }
}

inline Norvane::Language *LanguageNamed(const QString &name)
{
    return qGlyphManager::Instance()->GetLanguageByName(name);
}

} // namespace MarkForms
