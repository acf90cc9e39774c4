#!/usr/bin/python3
"""The store and menu item pickers by keyboard, as a screen reader follows them: the list takes
the focus, Space marks (a zone or type row: all of it) and the bus says the row is checked,
Enter confirms, the choice comes back marked, Esc leaves it as it was."""

import unittest

import krv_atspi as A

program = None


def setUpModule():
    global program
    program = A.start_program()


def tearDownModule():
    if program is not None:
        program.end()


def store_list():
    return A.find(program.main, 'table', '分店')


def chosen_stores():
    return [row[0] for row in A.cells(store_list())]


class Pickers(unittest.TestCase):
    def open_store_picker(self):
        A.activate('fmKRV0402')
        program.heard.clear()
        A.press('alt+s')
        picker = program.wait_window('選擇分店', 'dialog')
        table = A.find(picker, 'table', '分店')
        A.wait_until(lambda: 'focused' in A.states(table) or A.focused(table), 5)
        return picker, table

    def test_1_store_picker_by_keys(self):
        picker, table = self.open_store_picker()
        headings = [A.name(h) for h in A.find_all(table, 'table column header', into_tables=True)]
        self.assertEqual(headings, ['區域別', '店代號', '店名'])
        rows = A.cells(table)
        # A zone row, then its stores with their names beside their IDs.
        self.assertTrue(rows[0][0].endswith('（已展開）'), rows[0])
        self.assertTrue(rows[1][1] and rows[1][2], rows[1])
        first_store = rows[1][1]

        A.press('Down', 'space')
        event = program.heard.wait('object:state-changed:checked', 1, 'table cell')
        self.assertIn('checked', A.states(event[4]))
        self.assertIn('checked', A.states(A.cell(table, 1, 0)))
        self.assertNotIn('checked', A.states(A.cell(table, 2, 0)))
        program.heard.clear()
        A.press('space')
        program.heard.wait('object:state-changed:checked', 0, 'table cell')
        self.assertNotIn('checked', A.states(A.cell(table, 1, 0)))

        # The second zone: Space on its row marks every store of it.
        zone = next(r for r, row in enumerate(rows) if r > 0 and row[0].endswith('（已展開）'))
        zone_stores = []
        for row in rows[zone + 1:]:
            if row[0].endswith('（已展開）'):
                break
            zone_stores.append(row[1])
        for _ in range(zone - 1):
            A.press('Down')
        program.heard.clear()
        A.press('space')
        program.heard.wait('object:state-changed:checked', 1, 'table cell')
        for r in range(zone, zone + 1 + len(zone_stores)):
            self.assertIn('checked', A.states(A.cell(table, r, 1)), A.cells(table)[r])
        A.press('Left')  # the zone folds, and says so
        A.wait_until(lambda: A.cells(table)[zone][0].endswith('（已收合）'), 5)
        self.assertTrue(A.cells(table)[zone][0].endswith('（已收合）'))
        A.press('Right')
        A.press('Return')
        program.wait_closed(picker)
        A.wait_until(lambda: chosen_stores() == zone_stores, 5)
        self.assertEqual(chosen_stores(), zone_stores)
        self.assertNotIn(first_store, chosen_stores())

    def test_2_store_picker_shows_the_choice_and_esc_keeps_it(self):
        before = chosen_stores()
        self.assertTrue(before)
        picker, table = self.open_store_picker()
        marked = [row[1] for r, row in enumerate(A.cells(table))
                  if row[1] and 'checked' in A.states(A.cell(table, r, 1))]
        self.assertEqual(marked, before)
        A.press('Down', 'space', 'Escape')
        program.wait_closed(picker)
        A.pump(0.5)
        self.assertEqual(chosen_stores(), before)

    def test_3_menu_picker_by_keys(self):
        A.activate('fmKRV0402')
        A.press_button(A.find(program.main, 'page tab', '單品區間'))
        self.assertTrue(A.wait_until(lambda: A.find_all(
            program.main, 'push button', '期間單品銷售比較表', showing=True), 5))
        program.heard.clear()
        A.press('alt+m')
        picker = program.wait_window('選擇單品', 'dialog')
        table = A.find(picker, 'table', '單品')
        headings = [A.name(h) for h in A.find_all(table, 'table column header', into_tables=True)]
        self.assertEqual(len(headings), 4)
        self.assertNotIn('', headings)
        rows = A.cells(table)
        self.assertTrue(all(row[0].endswith('（已收合）') for row in rows), rows)
        A.press('Right')  # opens the first type
        A.wait_until(lambda: len(A.cells(table)) > len(rows), 5)
        self.assertTrue(A.cells(table)[0][0].endswith('（已展開）'))
        program.heard.clear()
        A.press('Down', 'space')
        program.heard.wait('object:state-changed:checked', 1, 'table cell')
        self.assertIn('checked', A.states(A.cell(table, 1, 2)))
        A.press('Escape')
        program.wait_closed(picker)


if __name__ == '__main__':
    unittest.main(verbosity=2)
