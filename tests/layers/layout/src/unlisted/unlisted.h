// A folder the README does not list.
