#include "savefile.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile &file, QString *reason)
{
    if (!file.flush()) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        file.commit(); // drops the temporary file; the target stays as it was
        return false;
    }
    if (file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}
