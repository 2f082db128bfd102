#pragma once

#include <QProxyStyle>

// The program's own style: a pass-through to the Qt style of the given name, which it owns
// and deletes with itself. An unknown name falls back to the platform's default style.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ProxyStyle(const QString &styleName);
    ~ProxyStyle() override;
};
