#pragma once

#include <QByteArray>
#include <QList>

// The decoders of outside input, each as one function over arbitrary bytes. The corpus replay
// test feeds them the seed files of tests/fuzz/<name>/corpus; bench/fuzz runs them under libFuzzer.
// A target returns normally for any input; a crash or sanitizer report is a finding.
struct FuzzTarget
{
    const char *name;
    void (*run)(const QByteArray &input);
};

const QList<FuzzTarget> &fuzzTargets();
