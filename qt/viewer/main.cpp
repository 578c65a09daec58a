// qel-view: a structure file viewer on the qel Qt widgets.
#include <QApplication>
#include <QCommandLineParser>

#include "main_window.h"

// Parses the command line, builds the window, then loads the query and the file; if either fails,
// it returns 1 before the event loop starts.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qel-view"));
    // QEL_VIEW_VERSION has to expand to a string literal for QStringLiteral; --version prints it.
    QApplication::setApplicationVersion(QStringLiteral(QEL_VIEW_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("View the structures of a structure file (molfile, SD file, clear-text table)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("structure file to open (molfile, SD file, clear-text table)"));
    QCommandLineOption query(QStringLiteral("query"), QStringLiteral("substructure query: a structure file, SMILES or SMARTS"),
                             QStringLiteral("molfile"));
    parser.addOption(query);
    QCommandLineOption record(QStringLiteral("record"), QStringLiteral("record to show first (1-based)"),
                              QStringLiteral("n"), QStringLiteral("1"));
    parser.addOption(record);
    QCommandLineOption noH(QStringLiteral("no-hydrogens"), QStringLiteral("leave hydrogen atoms out of the picture"));
    parser.addOption(noH);
    // process() handles --help and --version and exits on them, and also exits on unknown options.
    parser.process(app);
    qel::view::MainWindow w;
    // --record is 1-based and the window takes a 0-based row: the default "1" gives 0, and text
    // that is not a number gives toInt 0, hence -1.
    w.setStartRecord(parser.value(record).toInt() - 1);
    if (parser.isSet(noH)) w.setShowHydrogens(false);
    w.show();
    const QStringList files = parser.positionalArguments();
    // Loading the query first means the scan that openFile starts already marks matches, with no
    // rescan.
    if (parser.isSet(query) && !w.loadQuery(parser.value(query))) return 1;
    // Only the first positional argument is opened.
    if (!files.isEmpty() && !w.openFile(files.first())) return 1;
    return QApplication::exec();
}
