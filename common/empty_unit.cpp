// Keeps a library that has no units of its own yet buildable.
namespace verkado_empty_unit {}
