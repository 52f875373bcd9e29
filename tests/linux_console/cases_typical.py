"""The typical run: c:\\games\\cards renamed to c:\\games\\solitaire, every question in its
colour, the tree on disk, the keyboard mode taken and given back."""
import dialogue_rows as d
from case_steps import expect_end
from console_case import K_MEDIUMRAW
from console_screen import rows_faults


def typical_run(case):
    case.prepare("games/cards")
    case.start("c:\\games\\cards")
    screen = case.wait_prompt(5, d.CONFIRM_OLD)
    rows = d.banner() + d.old_path_confirmation()
    case.expect_no_faults(rows_faults(screen, 1, rows), screen)
    case.expect(case.keyboard_mode() == K_MEDIUMRAW,
                "the program did not switch the console to the medium-raw keyboard mode")

    case.type("y\n")
    screen = case.wait_prompt(9, d.NEW_PATH_PROMPT)
    rows = d.banner() + d.old_path_confirmation("y") + d.new_path_question()
    case.expect_no_faults(rows_faults(screen, 1, rows), screen)

    case.type("c:\\games\\solitaire\n")
    screen = case.wait_prompt(11, d.CONFIRM_FINAL)
    rows = (d.banner() + d.old_path_confirmation("y")
            + d.new_path_question("c:\\games\\solitaire") + d.final_confirmation())
    case.expect_no_faults(rows_faults(screen, 1, rows), screen)
    case.screenshot_at_end = True

    case.type("y\n")
    expect_end(case, "exit 0", tree=[".", "./games", "./games/SOLITAIR.E"])
    screen = case.screen()
    rows = (d.banner() + d.old_path_confirmation("y")
            + d.new_path_question("c:\\games\\solitaire") + d.final_confirmation("y")
            + d.result())
    case.expect_no_faults(rows_faults(screen, 1, rows), screen)
    case.expect(screen.cursor == (1, 13), f"the cursor ends at {screen.cursor}, not (1, 13)",
                screen)


CASES = [typical_run]
