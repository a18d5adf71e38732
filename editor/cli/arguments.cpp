#include "cli/arguments.h"

#include <map>

namespace cli {

ParseResult ParseArguments(const std::vector<std::string>& words) {
    ParseResult result;
    Arguments& args = result.arguments;

    const std::map<std::string, std::optional<std::string>*> valued = {
        {"--lang", &args.language},     {"--config-dir", &args.configDir},       {"--plugins", &args.pluginsDir},
        {"--password", &args.password}, {"--password-file", &args.passwordFile},
    };
    const std::map<std::string, bool*> flags = {
        {"--old-ribbon", &args.oldRibbon},
        {"--rtl", &args.rightToLeft},
        {"--help", &args.help},
        {"-h", &args.help},
        {"--version", &args.version},
        {"--quiet", &args.quiet},
        {"-q", &args.quiet},
        {"--verbose", &args.verbose},
        {"-v", &args.verbose},
    };

    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            if (!args.command.empty()) args.operands.push_back(word);
            continue;
        }
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            std::string name = word;
            std::optional<std::string> inlineValue;
            if (auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
                name = word.substr(0, eq);
                inlineValue = word.substr(eq + 1);
            }
            if (auto flag = flags.find(name); flag != flags.end()) {
                if (inlineValue) {
                    result.error = name + " takes no value";
                    return result;
                }
                *flag->second = true;
                continue;
            }
            if (auto option = valued.find(name); option != valued.end()) {
                if (!inlineValue) {
                    if (i + 1 >= words.size()) {
                        result.error = name + " needs a value";
                        return result;
                    }
                    inlineValue = words[++i];
                }
                *option->second = *inlineValue;
                continue;
            }
            // Options of a command are the command's to read.
            if (!args.command.empty()) {
                args.operands.push_back(word);
                continue;
            }
            result.error = "unknown option " + word;
            return result;
        }
        if (args.command.empty()) {
            args.command = word;
            // "--" before the command ends the command's options too.
            if (optionsEnded) args.operands.push_back("--");
        } else {
            args.operands.push_back(word);
        }
    }
    return result;
}

std::optional<std::string> OptionValue(const CommandOperands& operands, const std::string& name,
                                       const std::string& alias) {
    // The name wins over the alias when both were given, whatever their order.
    if (auto o = operands.options.find(name); o != operands.options.end()) return o->second;
    if (!alias.empty())
        if (auto o = operands.options.find(alias); o != operands.options.end()) return o->second;
    return std::nullopt;
}

CommandOperands ParseCommandOperands(const std::vector<std::string>& operands, const std::set<std::string>& valued,
                                     const std::set<std::string>& flags) {
    CommandOperands result;
    bool optionsEnded = false;
    for (size_t i = 0; i < operands.size(); ++i) {
        const std::string& word = operands[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            result.files.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> value;
        if (auto eq = word.find('='); eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        if (flags.count(name)) {
            if (value) {
                result.error = name + " takes no value";
                return result;
            }
            result.options[name] = "";
        } else if (valued.count(name)) {
            if (!value) {
                if (i + 1 >= operands.size()) {
                    result.error = name + " needs a value";
                    return result;
                }
                value = operands[++i];
            }
            result.options[name] = *value;
        } else {
            result.error = "unknown option " + word;
            return result;
        }
    }
    return result;
}

}  // namespace cli
