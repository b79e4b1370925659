// tables.cc — (being written)
