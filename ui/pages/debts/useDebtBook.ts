// One debt book on screen: the account list (loaded 180 ms after the last
// change of book or keyword; only the newest answer applies), the selection
// with its per-book memory, and the selected account's history. The keyword
// is kept out of the page's state: the search box holds the text, and the
// page draws again on a key only when the keyword turns empty or not.
import { useCallback, useEffect, useRef, useState } from "react";
import type { DebtAccount, DebtTransaction, PartyKind } from "../../shell/records";
import { errorMessageOf } from "../../shell/invoke";
import { chooseSelection, createRequestCounter } from "./book";
import { listDebtAccounts, listDebtHistory } from "./commands";

export const LIST_DELAY_MS = 180;

export function useDebtBook(onError: (message: string) => void) {
  const [book, setBook] = useState<PartyKind>("customer");
  const [hasKeyword, setHasKeyword] = useState(false);
  const [accounts, setAccounts] = useState<DebtAccount[]>([]);
  const [listLoading, setListLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [history, setHistory] = useState<DebtTransaction[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  // A click on the active tab loads its book again although nothing else changed.
  const [switches, setSwitches] = useState(0);

  // The latest values, for answers that arrive after the page moved on.
  const current = useRef({ book, keyword: "", selectedId, mounted: true });
  current.current = { ...current.current, book, selectedId };
  const listTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const remembered = useRef<Record<PartyKind, number | null>>({ customer: null, supplier: null });
  const requests = useRef(createRequestCounter());
  const reportError = useRef(onError);
  reportError.current = onError;

  useEffect(() => {
    current.current.mounted = true;
    return () => {
      current.current.mounted = false;
    };
  }, []);

  const select = useCallback((id: number | null) => {
    remembered.current[current.current.book] = id;
    current.current.selectedId = id;
    setSelectedId(id);
  }, []);

  /** Loads the list; resolves when its answer was applied or dropped. */
  const loadAccounts = useCallback(
    async (preferred: number | null = null) => {
      const request = requests.current.next();
      const { book: partyKind, keyword: typed } = current.current;
      setListLoading(true);
      const applies = () => current.current.mounted && requests.current.isLatest(request);
      try {
        const answer = await listDebtAccounts({ partyKind, keyword: typed });
        if (!applies()) return;
        setAccounts(answer);
        select(chooseSelection(answer, preferred, current.current.selectedId));
      } catch (failure) {
        if (applies()) reportError.current(errorMessageOf(failure));
      } finally {
        if (applies()) setListLoading(false);
      }
    },
    [select],
  );

  /** Loads one account's history; applied only while book and selection are unchanged. */
  const loadHistory = useCallback(async (partyKind: PartyKind, accountId: number) => {
    const still = () =>
      current.current.mounted && current.current.book === partyKind && current.current.selectedId === accountId;
    setHistoryLoading(true);
    try {
      const entries = await listDebtHistory({ partyKind, accountId });
      if (still()) setHistory(entries);
    } catch (failure) {
      if (still()) {
        setHistory([]);
        reportError.current(errorMessageOf(failure));
      }
    } finally {
      if (still()) setHistoryLoading(false);
    }
  }, []);

  // One pending load for a change of book and the keys typed after it.
  const cancelListLoad = useCallback(() => {
    if (listTimer.current !== null) clearTimeout(listTimer.current);
    listTimer.current = null;
  }, []);
  const scheduleListLoad = useCallback(() => {
    cancelListLoad();
    listTimer.current = setTimeout(() => {
      listTimer.current = null;
      void loadAccounts();
    }, LIST_DELAY_MS);
  }, [cancelListLoad, loadAccounts]);

  useEffect(() => {
    scheduleListLoad();
    return cancelListLoad;
  }, [book, switches, scheduleListLoad, cancelListLoad]);

  const setKeyword = useCallback(
    (text: string) => {
      const was = current.current.keyword;
      if (text === was) return;
      current.current.keyword = text;
      // Set only on a change: a set to the same value may still run the page once.
      if ((text !== "") !== (was !== "")) setHasKeyword(text !== "");
      scheduleListLoad();
    },
    [scheduleListLoad],
  );

  useEffect(() => {
    setHistory([]);
    if (selectedId === null) {
      setHistoryLoading(false);
      return;
    }
    void loadHistory(book, selectedId);
  }, [book, selectedId, loadHistory]);

  const switchBook = useCallback((next: PartyKind) => {
    current.current.book = next;
    current.current.keyword = "";
    const back = remembered.current[next];
    current.current.selectedId = back;
    setBook(next);
    setHasKeyword(false);
    setAccounts([]);
    setListLoading(true);
    setSelectedId(back);
    setHistory([]);
    setSwitches((n) => n + 1);
  }, []);

  return {
    book, hasKeyword, setKeyword, keywordEmptiedBy: switches, accounts, listLoading, selectedId, select,
    history, historyLoading, loadAccounts, loadHistory, switchBook,
  };
}
