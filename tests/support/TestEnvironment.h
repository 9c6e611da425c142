#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Environment variables that must be in place before QApplication exists.
void prepareProcessEnvironment();

// Before each case: a fresh temporary container, the keychain's file backend, the manual clock
// at a fixed start, configuration overrides dropped, and every shared instance reset.
// After each case: pending main-queue work and notification observers dropped.
class FreshRunListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &info) override;
    void OnTestEnd(const ::testing::TestInfo &info) override;

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

// The current case's container folder.
QString currentHome();

// Simulates a restart of the program within a case: shared instances forget their in-memory
// state and read the container again.
void restart();

} // namespace testsupport
