// Ravelin: upgrades an inventory database from version 3 to version 4.
//   ravelin                          the upgrade dialog
//   ravelin --convert SOURCE TARGET  the same upgrade without a window
#include <cstring>
#include <iostream>

#include <QApplication>

#include "UpgradeDialog.h"
#include "UpgradeEngine.h"

namespace {

// The version is checked before Convert runs, so a wrong source is reported without any target
// being written. Both failures exit with 1, and even the success message goes to standard error.
int ConvertInBatch(const char* pszSource, const char* pszTarget)
{
    const auto check = Upgrade::CheckSourceVersion(pszSource);
    if (!check.m_bOk) {
        std::cerr << "Ravelin: " << check.m_strMessage << '\n';
        return 1;
    }
    const auto result = Upgrade::Convert(pszSource, pszTarget);
    std::cerr << "Ravelin: " << result.m_strMessage << '\n';
    return result.m_bOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // "--convert" must come first and be followed by exactly two paths. Any other count prints the
    // usage and exits with 2, which keeps it apart from a failed conversion (1).
    if (argc >= 2 && std::strcmp(argv[1], "--convert") == 0) {
        if (argc != 4) {
            std::cerr << "usage: ravelin --convert SOURCE TARGET\n";
            return 2;
        }
        return ConvertInBatch(argv[2], argv[3]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "ravelin " << KESTROVA_VERSION << '\n';
        return 0;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: ravelin                          (the upgrade dialog)\n"
                     "       ravelin --convert SOURCE TARGET  (upgrade SOURCE, of version 3, into a new TARGET)\n"
                     "       ravelin --version\n";
        return 0;
    }
    // Any other argument list, unknown options included, opens the dialog. The exit status is 0
    // however the dialog is closed.
    QApplication application(argc, argv);
    UpgradeDialog dialog;
    dialog.exec();
    return 0;
}
