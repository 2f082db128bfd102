#pragma once

#include <QMetaType>

// Root of the collectable model objects. Anything handed to the deferred-deletion
// queue is deleted through this destructor, so it must stay virtual.
class GCobject
{
public:
    GCobject() = default;
    virtual ~GCobject();

    GCobject(const GCobject &) = default;
    GCobject &operator=(const GCobject &) = default;
};

Q_DECLARE_METATYPE(GCobject *)
