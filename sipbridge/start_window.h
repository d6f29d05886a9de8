#pragma once

#include <QWidget>

// The first window of the program until the login window takes its place:
// titled "登录", 300 x 550, centred. Closing it stops the SIP engine and ends
// the program, as the login window's close button does.
class StartWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StartWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
