#include "savefile.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // drops the temporary file; the target stays as it was
        return false;
    }
    return file.commit();
}
