// template.cc — (being written)
