#pragma once

#include "norvane/glyph.h"

#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QString>

// The application's glyph: an outlined sign on a page, its candidate symbols by descending
// score, and how it is displayed (custom picture, link, colours, opacity, border).
class qGlyph : public Norvane::Glyph
{
public:
    explicit qGlyph(const GlyphPoint *outline = nullptr);
    // From the project file's point text.
    explicit qGlyph(const QString &pointText);
    ~qGlyph() override;

    qGlyph(const qGlyph &) = delete;
    qGlyph &operator=(const qGlyph &) = delete;

    GlyphCandidate *GetCandidates() override;
    GlyphPoint *GetPoints() override;
    int AddCandidate(Norvane::Symbol *symbol, unsigned char score) override;
    int RemoveCandidate(Norvane::Symbol *symbol) override;
    Norvane::Glyph *GetNext() override;
    void SetNext(Norvane::Glyph *next) override;

    void SetImagePath(const QString &path);
    void SetLink(const QString &link);
    void SetScaleImage(bool on) { m_scaleImage = on; }
    void SetDisplayBest(bool on) { m_displayBest = on; }
    void SetDisplayImage(bool on) { m_displayImage = on; }
    void SetExternalLink(bool on) { m_externalLink = on; }
    void SetColors(const QColor &low, const QColor &high, const QColor &border);
    void SetOpacity(int normal, int hover);
    void SetBorderWidth(int width) { borderWidth = width; }
    // Coordinates become unsigned page pixels: negative results stop at 0.
    void ScalePoints(double factor);
    void MovePoints(double dx, double dy);

    const QString &Link() const { return m_link; }
    bool HasLink() const { return !m_link.isNull(); }
    const QString &ImagePath() const { return m_imagePath; }
    bool HasImagePath() const { return !m_imagePath.isNull(); }
    // The custom picture, or null (no path, or a path that did not load).
    const QPixmap *Image() const { return m_image; }
    bool ScaleImage() const { return m_scaleImage; }
    bool DisplayBest() const { return m_displayBest; }
    bool DisplayImage() const { return m_displayImage; }
    bool ExternalLink() const { return m_externalLink; }
    bool HasColors() const { return m_hasColors; }
    // Highlight minimum, highlight maximum, border.
    const QColor *Colors() const { return m_colors; }
    bool HasOpacity() const { return m_hasOpacity; }
    int NormalOpacity() const { return m_opacity[0]; }
    int HoverOpacity() const { return m_opacity[1]; }
    int BorderWidth() const { return borderWidth; }

    int borderWidth = 1;

private:
    GlyphPoint *m_points = nullptr;
    GlyphCandidate *m_candidates = nullptr;
    QString m_link;
    QString m_imagePath;
    QPixmap *m_image = nullptr;
    bool m_scaleImage = false;
    bool m_displayBest = false;
    bool m_displayImage = false;
    bool m_externalLink = false;
    bool m_hasColors = false;
    QColor m_colors[3];
    bool m_hasOpacity = false;
    int m_opacity[2] = {0, 0};
    Norvane::Glyph *m_next = nullptr;
};

Q_DECLARE_METATYPE(qGlyph *)
