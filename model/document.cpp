/*
 * Implements the base document and the registry of document types. A document's type is kept in
 * its own bag under "type", and its tab pointer is held atomically. Most virtuals return
 * single-page, unzoomed, empty defaults for subclasses to override. CreateDocument looks a type
 * name up in the registry, calls its factory and fills NAME and FILE_PATH from the path. The
 * pointer metatypes and their converters are registered during static initialisation, before any
 * action payload can carry a document.
 */
#include "document.h"

#include "gtab.h"
#include "projectdocument.h"

#include <cstring>

namespace {

// Projects and documents travel in action payloads under their own pointer types; the
// settings and other framework users read them as the bags they are.
const bool metaTypesRegistered = [] {
    qRegisterMetaType<Document *>("Document*");
    qRegisterMetaType<ProjectDocument *>("ProjectDocument*");
    QMetaType::registerConverter<Document *, StringProperty *>();
    QMetaType::registerConverter<ProjectDocument *, StringProperty *>();
    QMetaType::registerConverter<ProjectDocument *, Document *>();
    return true;
}();

Property<std::string, DocumentFactory> &Registry()
{
    static Property<std::string, DocumentFactory> registry;
    return registry;
}

// Only A–Z are folded, so any other byte, UTF-8 bytes included, must match exactly.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

Document::Document(const char *type)
{
    if (type)
        Set("type", type);
}

Document::~Document()
{
    // A tab still showing the document must not delete it a second time.
    GTab *tab = m_tab.load();
    // The pointer is cleared only while the tab still points at this document; a tab that has
    // moved on to another document is left alone.
    if (tab && tab->document == this)
        tab->document = nullptr;
}

GTab *Document::GetTab()
{
    return m_tab.load();
}

QPixmap Document::GetPixmap(QRectF *, int *, float *)
{
    return QPixmap();
}

QSize Document::GetSize(int)
{
    return QSize(0, 0);
}

bool Document::IsSinglePage()
{
    return true;
}

const char *Document::GetType()
{
    return Value("type");
}

bool Document::IsProjectDocument()
{
    return false;
}

bool Document::IsGlyphDocument()
{
    return false;
}

int Document::PageCount()
{
    return 1;
}

double Document::GetZoom()
{
    return 1.0;
}

void Document::SetTab(GTab *tab)
{
    m_tab.store(tab);
}

bool Document::TypeMatches(const char *type, const char *own)
{
    if (!type || !own)
        return false;
    // Passing a class's own name pointer matches without comparing the characters.
    if (type == own)
        return true;
    for (; *type && *own; ++type, ++own) {
        if (AsciiLower(*type) != AsciiLower(*own))
            return false;
    }
    // Both strings must end together: "IMAGE" against "image" matches, while "ima" against "image"
    // stops with own at 'g' and fails.
    return *type == *own;
}

ProjectDocument::ProjectDocument(const char *path, const char *type, Project *owner)
    : Document(type)
    , m_project(owner)
{
    SetNameFields(this, path);
}

ProjectDocument::~ProjectDocument() = default;

bool ProjectDocument::IsProjectDocument()
{
    return true;
}

void ProjectDocument::SetNameFields(StringProperty *bag, const char *path)
{
    if (!bag || !path)
        return;
    bag->Set("FILE_PATH", path);
    const char *name = path;
    // The last '/' or '\\' marks where the name starts. "C:\\a/b.png" gives NAME "b.png", and a
    // path ending in a separator gives an empty NAME.
    for (const char *p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    bag->Set("NAME", name);
}

int RegisterDocumentType(const char *type, DocumentFactory factory)
{
    if (!type)
        return 0x10000;
    // The registry's own result is passed through, and a second registration of a name replaces
    // the first.
    return Registry().Set(std::string(type), factory);
}

Document *CreateDocument(const char *path, const char *type, Project *owner)
{
    if (!type)
        return nullptr;
    DocumentFactory factory = nullptr;
    // A name registered with a null factory counts as unknown.
    if (Registry().Get(std::string(type), factory) != 0 || !factory)
        return nullptr;
    Document *document = factory(owner);
    if (document)
        ProjectDocument::SetNameFields(document, path);
    return document;
}
