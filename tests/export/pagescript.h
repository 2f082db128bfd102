#pragma once

#include <QPair>
#include <QVariant>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

// Runs a script in the page's main world and waits for its result; invalid when none came in
// time. A late answer lands in a holder of its own, never in a finished caller's frame.
inline QVariant RunScript(QWebEnginePage *page, const QString &script, int timeoutMs = 20000)
{
    auto result = std::make_shared<QPair<bool, QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) {
        result->second = value;
        result->first = true;
    });
    if (!QTest::qWaitFor([&]() { return result->first; }, timeoutMs))
        qWarning("The page gave no answer to: %s", qPrintable(script));
    return result->second;
}
