#pragma once

#include <QLoggingCategory>

// The road of a close request, from the window system to the exit: where it was received,
// whether a modal window held it, the question, the answer, the wait for running work.
// Off unless asked for: QT_LOGGING_RULES="quillora.closing.debug=true".
Q_DECLARE_LOGGING_CATEGORY(closingLog)
