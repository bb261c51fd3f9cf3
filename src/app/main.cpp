// main.cpp: the process entry.
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/startup.h"
#include "context/app_context.h"
#include "platform/gtk/gtk_shell.h"

int main(int argc, char** argv) {
  auto shell = stowra::platform::gtk::make_shell_builder();
  std::vector<std::string> arguments(argv, argv + argc);
  return stowra::app::run(*shell, std::move(arguments),
                          [] {
                            return stowra::context::build_context(stowra::context::embedded_assets(),
                                                                  stowra::app::kCommandNames);
                          });
}
