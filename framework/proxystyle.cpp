/*
 * Builds the wrapped base style from QStyleFactory by name.
 */
#include "proxystyle.h"

#include <QStyleFactory>

ProxyStyle::ProxyStyle(const QString &styleName)
    : QProxyStyle(QStyleFactory::create(styleName))
{
}

ProxyStyle::~ProxyStyle() = default;
