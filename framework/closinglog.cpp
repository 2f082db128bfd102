/*
 * Defines the closing log category, whose default threshold is info.
 */
#include "closinglog.h"

Q_LOGGING_CATEGORY(closingLog, "quillora.closing", QtInfoMsg)
