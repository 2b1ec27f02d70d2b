// A folder the README lists.
