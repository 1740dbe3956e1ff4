// A probe for the symbol check: built with only the common library's include
// paths, it declares a routine of the till by hand and calls it. It compiles;
// the symbol check must still see that common would need the till.
namespace verkado {
void StartStockJournal();
}

void ProbeStartsTheTillsJournal() { verkado::StartStockJournal(); }
