#pragma once

#include "document.h"

class Project;

// A document that belongs to a project and has a file: NAME is the file's name, FILE_PATH
// the path it was made from.
class ProjectDocument : public Document
{
public:
    ProjectDocument(const char *path, const char *type, Project *owner);
    ~ProjectDocument() override;

    bool IsProjectDocument() override;

    Project *GetProject() const { return m_project; }
    void SetProject(Project *owner) { m_project = owner; }

    // FILE_PATH = the path, NAME = its part after the last "/" or "\"; nothing for null.
    static void SetNameFields(StringProperty *bag, const char *path);

private:
    Project *m_project;
};

Q_DECLARE_METATYPE(ProjectDocument *)
