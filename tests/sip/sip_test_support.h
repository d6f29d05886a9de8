#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Waits, pumping nothing itself, until the condition holds; false when it
// still does not after the guard time (a hung test fails instead of hanging).
bool waitUntil(const std::function<bool()>& condition, int guardMs = 20000);

// A loopback UDP port nobody uses at the moment (for sipp's own socket).
int freeUdpPort();

// The file of a sipp scenario in tests/sip/scenarios ("busy" → ".../busy.xml").
QString sippScenario(const QString& name);

struct SipAccount
{
    QString number;
    QString password;
};

// The kamailio that the CTest fixture started for the sip tests.
class TestSipServer
{
public:
    static int port();
    // A new subscriber with a number of its own; a longer length gives an
    // over-long number.
    static SipAccount addAccount(int digits = 11);
};

// A second engine as the far end (sip_test_agent), registered at the test
// server; stopped with the object.
class FarEnd
{
public:
    explicit FarEnd(const SipAccount& account, bool autoAnswer = false);
    ~FarEnd();

    const QString& number() const { return m_account.number; }
    void command(const QString& line);
    // Waits for an event line that starts with the prefix and returns it
    // (empty when none came). Events already returned are not seen again.
    QString waitFor(const QString& prefix, int guardMs = 20000);
    bool saw(const QString& prefix);
    // Everything the far end reported, for failure messages.
    QString transcript();

private:
    void readEvents();

    SipAccount m_account;
    QTemporaryDir m_folder;
    QProcess m_process;
    QStringList m_events;
    int m_consumed = 0;
};

// sipp as the far end: registers the account, then plays the scenario
// (tests/sip/scenarios/<name>.xml) for one incoming call.
class SippFarEnd
{
public:
    SippFarEnd(const SipAccount& account, const QString& scenario);
    ~SippFarEnd();
    const QString& number() const { return m_account.number; }
    // True when the scenario ran to its end.
    bool finished();

private:
    SipAccount m_account;
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The softphone's surroundings for one test process: its own current folder
// with "servers.conf" naming the test server, and HOME, XDG_RUNTIME_DIR and
// USER of its own, so nothing is written into the real home and no other
// test's instance pipe is met.
class SoftphoneFolder
{
public:
    SoftphoneFolder();
    QString path() const { return m_folder.path(); }
    QString homePath() const { return m_folder.filePath("home"); }

private:
    QTemporaryDir m_folder;
};

// The softphone's engine for a whole test program, started in a
// SoftphoneFolder of its own and stopped at the end (one engine per process).
class SoftphoneEngine : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<SoftphoneFolder> m_folder;
};

// The main of a SIP test program: a Qt core application and gtest, with the
// softphone's engine started once.
int runSoftphoneTests(int argc, char* argv[]);
