#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace testsupport {

// Environment variables that must be in place before QApplication exists.
void prepareProcessEnvironment();

// Before each case: a fresh temporary container, the keychain's file backend, the manual clock
// at a fixed start, configuration overrides dropped, and every shared instance reset.
// After each case: pending main-queue work and notification observers dropped. The cases'
// containers are removed when the program ends: the web engine may still write a released
// profile's state into one after its case is over.
class FreshRunListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &info) override;
    void OnTestEnd(const ::testing::TestInfo &info) override;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::vector<std::unique_ptr<QTemporaryDir>> m_finished;
};

// The current case's container folder.
QString currentHome();

// Simulates a restart of the program within a case: shared instances forget their in-memory
// state and read the container again.
void restart();

} // namespace testsupport
