#pragma once

// Stands as the presenter while it lives: keeps the text of every message box instead of
// showing it (and its informative text in `details`), and answers the modal ones with `answer`.

#include "gpresenter.h"

#include <QStringList>

class RecordingPresenter : public GPresenter
{
public:
    RecordingPresenter() { GPresenter::Install(this); }
    ~RecordingPresenter() override { GPresenter::Install(nullptr); }
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        Record(message);
        return answer;
    }
    void ShowMessageLater(const Message &message) override { Record(message); }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList shown;
    QStringList details;

private:
    void Record(const Message &message)
    {
        shown << message.text;
        details << message.informativeText;
    }
};
