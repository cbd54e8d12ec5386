#include "drives_fixture.h"
#include "platform/printer.h"

TEST_F(DosDrives, PrinterDefaultsToLpt1File) {
    EXPECT_EQ(PrinterReady(1), -1);
    PrinterWrite("LINE\r\n");
    EXPECT_EQ(testsupport::ReadFile(work / "LPT1.TXT"), " \bLINE\r\n");
    EXPECT_EQ(PrinterReady(2), 0);
}

TEST_F(DosDrives, PrinterToNamedFile) {
    Put(work / "PRINTER.DAT", c / "printed.txt" + "\r\n");
    Put(c / "printed.txt", "old\r\n");
    ASSERT_EQ(PrinterReady(1), -1);
    PrinterWrite("\xc4\xc4 new\r\n\f");
    EXPECT_EQ(testsupport::ReadFile(c / "printed.txt"), "old\r\n \b\xc4\xc4 new\r\n\f");
    Put(work / "PRINTER.DAT", c / "no such dir/printed.txt");
    EXPECT_EQ(PrinterReady(1), 0);
}

TEST_F(DosDrives, PrinterThroughPipeWithoutShell) {
    Put(work / "PRINTER.DAT", "|tee " + c / "piped.txt" + "\r\n");
    ASSERT_EQ(PrinterReady(1), -1);
    PrinterWrite("ONE\r\n");
    ASSERT_EQ(PrinterReady(1), -1);
    PrinterWrite("TWO\r\n");
    ClosePrinter();
    EXPECT_EQ(testsupport::ReadFile(c / "piped.txt"), " \bONE\r\n \bTWO\r\n");
    // the command line is split on blanks, never given to a shell
    Put(work / "PRINTER.DAT", "|cat - ;touch " + c / "b.txt");
    ASSERT_EQ(PrinterReady(1), -1);
    ClosePrinter();
    EXPECT_FALSE(testsupport::Exists(c / "b.txt"));
    Put(work / "PRINTER.DAT", "|/nonexistent/printer-command");
    EXPECT_EQ(PrinterReady(1), 0);
}
