#pragma once

#include <QUiLoader>

// Loads skin files without Designer plugins (the browser's plugin alone would
// start the whole web engine) and makes every widget one of our controls.
class SkinLoader : public QUiLoader
{
public:
    // The loader of the process (user-interface thread only).
    static SkinLoader& instance();

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;

private:
    SkinLoader() = default;
};
