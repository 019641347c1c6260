// A long random run of the real bar on the real device. The run in the suite uses a fixed
// seed; a longer one by hand:
//   build/dev/tests/soak_test --steps 50000 --seed 7
// A seed repeats its steps; how far a track has played when a step comes depends on timing,
// so a failure names its step and the state and commands that led to it.
#include "soakrig_support.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdio>

TEST(Soak, RandomStepsKeepEveryInvariant) {
    const SoakOptions options =
        SoakOptions::FromArguments(QCoreApplication::arguments(), 20261223, 3000);
    std::printf("soak: seed %u, %d steps\n", options.seed, options.steps);
    std::fflush(stdout);
    // The device names every file it cannot open; the summary counts them instead.
    QLoggingCategory::setFilterRules(QStringLiteral("player.core.device.info=false"));
    SoakRig rig(options);
    rig.Run();
    std::printf("%s", rig.Summary().c_str());
    for (const std::string& failure : rig.Checks().Failures())
        ADD_FAILURE() << "seed " << options.seed << ", " << failure;
}
