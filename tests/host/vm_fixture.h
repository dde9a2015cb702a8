// Tests of the process-wide VM start from its defaults and with empty records.
#pragma once

#include <gtest/gtest.h>

#include "host/vm/vm_host.h"

class VmTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        qxhost::Vm().UnloadModule();
        Reset();
    }

    static void Reset() {
        qxhost::Vm().ResetSettings();
        qxhost::Vm().ClearRecords();
        qxhost::Vm().Objects().Reset();
    }

    qxhost::VirtualMachine& vm = qxhost::Vm();
};
