// Test helpers for the display editor and its child pages: the sheet opened on "Edit Displays"
// with the quick preview off, the editor's controls and child pages found by their identifiers,
// the context menu opened and its commands triggered as a user would, scripted file dialogs.
#pragma once

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

#include "config/display_editor.h"
#include "config/page_controls.h"
#include "config/property_sheet.h"
#include "config/slot_row.h"
#include "config_fixture.h"
#include "framework/module_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "store/saved_displays.h"

namespace vivix::test {

struct EditorFixture : ::testing::Test, ConfigEnv {
    std::unique_ptr<PropertySheet> sheet;
    // What the file dialogs answer, and what they were asked.
    QStringList openAnswer;
    QString saveAnswer;
    std::vector<FileDialogRequest> dialogRequests;
    bool ctrl = false;

    void SetUp() override {
        ASSERT_TRUE(started);
        cs.store.settings.quickPreview = 0;
        cs.hooks.ctrlHeld = [](void* c) {
            return static_cast<EditorFixture*>(static_cast<ConfigEnv*>(c))->ctrl;
        };
        cs.hooks.chooseOpenFiles = [](void* c, const FileDialogRequest& r) {
            auto* f = static_cast<EditorFixture*>(static_cast<ConfigEnv*>(c));
            f->dialogRequests.push_back(r);
            return f->openAnswer;
        };
        cs.hooks.chooseSaveFile = [](void* c, const FileDialogRequest& r) {
            auto* f = static_cast<EditorFixture*>(static_cast<ConfigEnv*>(c));
            f->dialogRequests.push_back(r);
            return f->saveAnswer;
        };
        open();
    }
    void TearDown() override { sheet.reset(); }

    void open() {
        sheet.reset(makePropertySheet(cs));
        sheet->show();
        auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("PropertySheetTabs"));
        tabs->setCurrentWidget(page("DLGSETTINGS"));
        QApplication::processEvents();
    }
    QWidget* page(const char* name) {
        return sheet->findChild<QWidget*>(QString::fromLatin1(name));
    }
    template <class T>
    T* control(const char* pageName, int id) {
        QWidget* p = page(pageName);
        EXPECT_NE(p, nullptr) << "no page " << pageName;
        T* w = p ? pageControl<T>(p, id) : nullptr;
        EXPECT_NE(w, nullptr) << pageName << " has no " << id;
        return w;
    }
    template <class T>
    T* editor(int id) {
        return control<T>("DLGSETTINGS", id);
    }
    QTreeWidget* tree() { return editor<QTreeWidget>(1362); }
    QComboBox* displays() { return editor<QComboBox>(1078); }

    // The tree item with this text (searched below the root), or null.
    QTreeWidgetItem* treeItem(const QString& text) {
        const QList<QTreeWidgetItem*> found =
            tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void choose(const QString& text) {
        QTreeWidgetItem* item = treeItem(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        tree()->setCurrentItem(item);
    }

    // Opens the context menu by a right click in the tree; the pop-up, or null.
    QMenu* openMenu() {
        QWidget* viewport = tree()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        for (QMenu* menu : page("DLGSETTINGS")->findChildren<QMenu*>(QStringLiteral("EditorMenu")))
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    // The menu's action for a command (searched through its submenus), or null.
    QAction* menuAction(QMenu* menu, int command) {
        return menu ? menu->findChild<QAction*>(QString::number(command)) : nullptr;
    }
    // Runs a menu command as a click on its item would; false when the menu does not offer it.
    bool runMenu(int command) {
        QMenu* menu = openMenu();
        QAction* action = menuAction(menu, command);
        const bool offered = action != nullptr && action->isEnabled();
        if (offered)
            action->trigger();
        if (menu)
            menu->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return offered;
    }

    std::string savedFolder() { return savedDisplaysFolder(cs.store); }
    std::string fileText(const std::string& name) {
        std::string text;
        readFile(displayFilePath(cs.store, name), text);
        return text;
    }
    int32_t instanceCount(int32_t kind) {
        int32_t n = 0;
        for (const ModuleInstance* m = cs.fw.moduleLists[size_t(kind)]; m != nullptr; m = m->next)
            ++n;
        return n;
    }
};

}  // namespace vivix::test
