/*
 * A WindowImplBase over the test skins folder, loading test_window.xml unless given another file,
 * with class name "TestWindow"; OnKeyDown appends every key it receives to keys and reports it
 * handled.
 */
#pragma once

#include "window_impl_base.h"

#include <QKeyEvent>
#include <QList>

// A window over the test skin that remembers the keys it was given.
class TestWindow : public WindowImplBase
{
public:
    explicit TestWindow(QString skinFile = QStringLiteral("test_window.xml"))
        : m_skinFile(std::move(skinFile))
    {
    }

    QString GetWindowClassName() const override { return QStringLiteral("TestWindow"); }
    QString GetSkinFolder() const override { return QStringLiteral(KV_TEST_SKINS "/"); }
    QString GetSkinFile() const override { return m_skinFile; }
    bool OnKeyDown(QKeyEvent* event) override
    {
        keys.append(event->key());
        return true;
    }

    QList<int> keys;

private:
    QString m_skinFile;
};
