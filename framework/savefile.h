#pragma once

class QSaveFile;
class QString;

// Finishes a QSaveFile write. QSaveFile::commit() flushes the device's buffer without
// checking it, so a write that fails only then (disk full, file size limit) would still
// replace the target with a cut-short file: flush first, and commit only what was written.
// reason, when given, receives the system's words for a failure.
bool CommitSaveFile(QSaveFile &file, QString *reason = nullptr);
