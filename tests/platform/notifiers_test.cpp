/*
 * Checks when the program counts as unattended and what its messages look like on stderr. The
 * tests set two environment variables first, then make a notifier and compare the captured output
 * as a whole, so wording, order and line ends all matter.
 */
#include "platform/notifiers.h"

#include <gtest/gtest.h>

#include "env_var.h"

namespace tisk {
namespace {

TEST(Unattended, FromTheEnvironment) {
    struct Case {
        const char* name;
        const char* unattended;
        const char* platform;
        bool expected;
    };
    // Either variable is enough, but the first must be exactly "1": "yes" and "0" do not ask. A
    // null value leaves the variable unset.
    const Case cases[] = {
        {"asked for", "1", nullptr, true},      {"offscreen platform", nullptr, "offscreen", true},
        {"neither", "0", "xcb", false},         {"nothing set", nullptr, nullptr, false},
        {"only 1 asks", "yes", nullptr, false}, {"asked for on a display", "1", "xcb", true}};
    for (const Case& c : cases) {
        // Both variables are given in each row, so a platform inherited from the test run cannot
        // decide the result.
        EnvVar a("TISK_UNATTENDED", c.unattended);
        EnvVar b("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(IsUnattended(), c.expected) << c.name;
    }
}

TEST(Unattended, BoxesBecomeLinesOnStderr) {
    EnvVar a("TISK_UNATTENDED", "1");
    auto notifier = MakeNotifier();
    testing::internal::CaptureStderr();
    // Show and Ask take text in code page 1250 and write UTF-8: byte 0x9E comes out as ž. The
    // carriage return becomes a space, which keeps each message on one line.
    notifier->Show(Notifier::Kind::Error, "Nelze zalo\x9Eit\rC:\\MOLIT.PRN !");
    notifier->Show(Notifier::Kind::Warning, "P\xF8\xEDli\x9A");
    notifier->Show(Notifier::Kind::Information, "Hotovo");
    // Unattended, nobody can reply, so the question is only written out and Yes comes back.
    const Notifier::Answer answer = notifier->Ask("Ulo\x9Eit zm\xECny?", true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tisk: error: Nelze založit C:\\MOLIT.PRN !\n"
              "tisk: warning: Příliš\n"
              "tisk: information: Hotovo\n"
              "tisk: question: Uložit změny?\n");
    EXPECT_EQ(answer, Notifier::Answer::Yes);
}

// A warning is one line with the program's name, never broken into more.
TEST(Warnings, AreLinesOnStderrWithTheProgramsName) {
    // With both variables unset the notifier is the attended one, and its warnings must still go
    // to stderr.
    EnvVar a("TISK_UNATTENDED", nullptr);
    EnvVar b("QT_QPA_PLATFORM", nullptr);
    auto onDisplay = MakeNotifier();
    auto render = MakeStderrNotifier("tisk-render");
    testing::internal::CaptureStderr();
    // Warn takes UTF-8, unlike Show: 0xC4 0x8D is č and passes unchanged. Each line-break
    // character becomes one space, so "\r\n" leaves two.
    onDisplay->Warn("header 'Molit hlavi\xC4\x8Dka' not found:\r\nlooked for /p/x.HL2");
    render->Warn("picture /p/logo.emf cannot be read");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tisk: warning: header 'Molit hlavička' not found:  looked for /p/x.HL2\n"
              "tisk-render: warning: picture /p/logo.emf cannot be read\n");
}

}  // namespace
}  // namespace tisk
