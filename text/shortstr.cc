// shortstr.cc — (being written)
