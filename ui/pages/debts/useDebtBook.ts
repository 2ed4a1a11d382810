// One debt book on screen: the account list (loaded 180 ms after the last
// change of book or keyword; only the newest answer applies), the selection
// with its per-book memory, and the selected account's history.
import { useCallback, useEffect, useRef, useState } from "react";
import type { DebtAccount, DebtTransaction, PartyKind } from "../../shell/records";
import { errorMessageOf } from "../../shell/invoke";
import { chooseSelection, createRequestCounter } from "./book";
import { listDebtAccounts, listDebtHistory } from "./commands";

export const LIST_DELAY_MS = 180;

export function useDebtBook(onError: (message: string) => void) {
  const [book, setBook] = useState<PartyKind>("customer");
  const [keyword, setKeyword] = useState("");
  const [accounts, setAccounts] = useState<DebtAccount[]>([]);
  const [listLoading, setListLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [history, setHistory] = useState<DebtTransaction[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  // A click on the active tab loads its book again although nothing else changed.
  const [switches, setSwitches] = useState(0);

  // The latest values, for answers that arrive after the page moved on.
  const current = useRef({ book, keyword, selectedId, mounted: true });
  current.current = { ...current.current, book, keyword, selectedId };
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

  useEffect(() => {
    const timer = window.setTimeout(() => void loadAccounts(), LIST_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [book, keyword, switches, loadAccounts]);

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
    const back = remembered.current[next];
    current.current.selectedId = back;
    setBook(next);
    setKeyword("");
    setAccounts([]);
    setListLoading(true);
    setSelectedId(back);
    setHistory([]);
    setSwitches((n) => n + 1);
  }, []);

  return {
    book, keyword, setKeyword, accounts, listLoading, selectedId, select,
    history, historyLoading, loadAccounts, loadHistory, switchBook,
  };
}
