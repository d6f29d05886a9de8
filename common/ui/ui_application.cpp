/*
 * Sets up the application's Chinese locale, fonts and Qt translation, and loads the skin style
 * sheet with its image paths rewritten. Each entry point guards itself with a static flag, so
 * repeated calls do nothing.
 */
#include "ui_application.h"

#include "skin_paths.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// Simplified Chinese faces first: with a generic or Japanese face first the
// shared code points are drawn in Japanese forms.
const QStringList kFontFamilies = {
    QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Source Han Sans SC"),
    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
    QStringLiteral("Noto Sans"),           QStringLiteral("DejaVu Sans")};

void installChineseTranslation()
{
    auto* translator = new QTranslator(qApp);
    // Looks for the Chinese qtbase translation in Qt's translation folder; when it is absent the
    // translator is deleted and the buttons keep Qt's default texts.
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void setupUiApplication()
{
    static bool done = false;
    // Without an application there is nothing to set up, and done stays false so that a later call
    // can still do it.
    if (done || !qApp)
        return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QFont font = QApplication::font();
    font.setFamilies(kFontFamilies);
    font.setPixelSize(12);
    QApplication::setFont(font);
    installChineseTranslation();
    QApplication::setQuitOnLastWindowClosed(false);
}

void loadSkinStyleSheet()
{
    static bool done = false;
    if (done)
        return;
    QFile file(skinFolder() + QStringLiteral("style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Marked done only after the file opened, so a missing sheet is tried again on the next call.
    done = true;
    QString sheet = QString::fromUtf8(file.readAll());
    // url(x.png) -> url(<skin folder>/x.png); absolute and resource paths,
    // and paths that exist from the installation folder ("Skins/x.png"), stay.
    static const QRegularExpression relativeUrl(
        QStringLiteral("url\\(\\s*([\"']?)(?![/:])([^)\"']+)\\1\\s*\\)"));
    QString resolved;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : relativeUrl.globalMatch(sheet)) {
        // Copies the text between matches unchanged, then the rewritten url: with skin folder
        // "Skins/", url(bg.png) becomes url("<absolute path>/Skins/bg.png").
        resolved += QStringView(sheet).mid(copied, match.capturedStart() - copied);
        resolved += QStringLiteral("url(\"%1\")").arg(resolveSkinImage(match.captured(2)));
        copied = match.capturedEnd();
    }
    resolved += QStringView(sheet).mid(copied);
    qApp->setStyleSheet(resolved);
}
