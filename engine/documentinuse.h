#pragma once

class Document;

// A request's hold on its document: from the request's making until it is freed, the
// deferred deletion keeps the document (qGlyphEngine::HasJobsFor), so a job still queued in
// a busy pool never reaches a deleted one. Copies hold again.
class DocumentInUse
{
public:
    explicit DocumentInUse(const Document *document);
    DocumentInUse(const DocumentInUse &other);
    DocumentInUse &operator=(const DocumentInUse &other);
    ~DocumentInUse();

private:
    const Document *document;
};
