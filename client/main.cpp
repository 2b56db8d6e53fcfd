#include "core/ClientApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return vela::RunClient(QCoreApplication::applicationDirPath());
}
