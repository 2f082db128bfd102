#include "gcobject.h"

GCobject::~GCobject() = default;

namespace {
// Payloads carry collectable objects under this exact type name.
const int gcobjectMetaType = qRegisterMetaType<GCobject *>("GCobject*");
} // namespace
