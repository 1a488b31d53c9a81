// The single-instance hand-over between copies of the program.
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatform final : public QObject {
    Q_OBJECT

private slots:
    // clang-format off
    void oneCopyPerHomeFolder_data()
    {
        QTest::addColumn<QString>("secondFolder"); // the first copy works in "home"
        QTest::addColumn<bool>("secondIsPrimary");
        QTest::newRow("same folder") << "home" << false;
        QTest::newRow("same folder with a trailing slash") << "home/" << false;
        QTest::newRow("same folder through a link") << "link" << false;
        QTest::newRow("other folder") << "other" << true;
        QTest::newRow("other, deep folder") << QStringLiteral("deep/%1/%1").arg(QString(100, u'd')) << true;
    }
    // clang-format on
    void oneCopyPerHomeFolder()
    {
        QFETCH(QString, secondFolder);
        QFETCH(bool, secondIsPrimary);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("link"))));
        QVERIFY(QDir(root.path()).mkpath(secondFolder));

        SingleInstance first(root.filePath(QStringLiteral("home")));
        QVERIFY(first.BecomePrimary());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        SingleInstance second(root.filePath(secondFolder));
        QCOMPARE(second.BecomePrimary(), secondIsPrimary);
        if (!secondIsPrimary)
            QVERIFY(shown.wait());
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
