#include "screens/list_cell_text.h"
#include "screens/list_screens.h"
#include "screens/name_list_commands.h"
#include "screens/pick_list.h"

namespace tolmir {

Status runNameListEditor(ListContext& list, int* answer) {
    list.changeCount = 0;
    PickListSetup setup;
    setup.itemCount = list.table.nameCount();
    setup.layout = PickLayout::nameColumns;
    setup.startSound = 1;
    setup.errorSound = 11;
    setup.buttons = {{"  Proceed  ", 2, PickCommand::proceed},
                     {"  Delete Name  ", 15, PickCommand::remove},
                     {"  Edit Name  ", 35, PickCommand::enter},
                     {"  Quit  ", 70, PickCommand::quit}};
    setup.cell = [&list](std::int32_t item, PickCell* cell) {
        NameEntry entry;
        list.table.get(item, &entry);
        cell->text = nameCellText(entry);
        cell->marked = entry.editMark != 0;
        return Status::ok();
    };
    setup.onDelete = [&list](std::int32_t item, PickReaction* reaction) {
        return deleteCommand(list, item, reaction);
    };
    setup.onEnter = [&list](std::int32_t item, PickReaction* reaction) {
        return editCommand(list, item, reaction);
    };
    // A list that cannot start (its screen could not be saved) leaves the answer alone;
    // the user has then seen nothing, so the run must not go on to rewrite the database.
    *answer = -1;
    return runPickList(list.cb, setup, answer);
}

}  // namespace tolmir
