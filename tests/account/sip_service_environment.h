#pragma once

#include "local_service.h"
#include "sip_core.h"
#include "test_installation.h"

#include <gtest/gtest.h>

// For window tests that call or chat: the local calling service with its SIP
// server and network simulator, an installation folder pointing at it, and the
// engine, once for the whole test program.
class SipServiceEnvironment : public testing::Environment
{
public:
    static LocalService& service() { return *s_service; }
    static TestInstallation& installation() { return *s_installation; }

    void SetUp() override
    {
        s_service = new LocalService(LocalService::Parts::WithSip);
        s_installation = new TestInstallation(s_service->serversConf());
        ASSERT_EQ(linphoneInit(), 0);
    }
    void TearDown() override
    {
        linphoneUninit(0);
        delete s_installation;
        delete s_service;
    }

private:
    static inline LocalService* s_service = nullptr;
    static inline TestInstallation* s_installation = nullptr;
};
