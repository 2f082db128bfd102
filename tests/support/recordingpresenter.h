#pragma once

// Stands as the presenter while it lives: keeps the text of every message box instead of
// showing it, and answers the modal ones with `answer`.

#include "gpresenter.h"

#include <QStringList>

class RecordingPresenter : public GPresenter
{
public:
    RecordingPresenter() { GPresenter::Install(this); }
    ~RecordingPresenter() override { GPresenter::Install(nullptr); }
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        shown << message.text;
        return answer;
    }
    void ShowMessageLater(const Message &message) override { shown << message.text; }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList shown;
};
